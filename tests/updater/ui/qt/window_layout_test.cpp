// The window as its creation leaves it: caption, size, every element at its
// place with its text, look and state.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include "updater/common/texts.h"
#include "updater/ui/qt/flive_window.h"

namespace tervane {
namespace {

// One row of the creation table: an element, where it must sit, its text (nullptr skips the text
// check) and whether it starts shown and enabled.
struct Placed {
  Element element;
  // The top-left corner is still checked, e.g. Label1 must sit at 180,136.
  QRect geometry;  // an empty size: the label sizes itself
  const char* text;
  bool shown;
  bool enabled;
};

// Lets gtest name a failing row by the element's number instead of dumping the struct's bytes.
void PrintTo(const Placed& p, std::ostream* os) {
  *os << "element " << static_cast<int>(p.element);
}

class ElementAtCreation : public ::testing::TestWithParam<Placed> {};

TEST_P(ElementAtCreation, HasItsPlaceTextAndState) {
  FliveWindow window;
  const Placed& want = GetParam();
  const QWidget* w = window.widget(want.element);
  EXPECT_EQ(w->pos(), want.geometry.topLeft());
  // A 0x0 size is empty, so for self-sizing labels such as installa only the position is compared.
  if (!want.geometry.size().isEmpty()) {
    EXPECT_EQ(w->size(), want.geometry.size());
  }
  if (want.text) {
    EXPECT_EQ(window.text(want.element), want.text);
  }
  // Uses isHidden, not isVisible: the window is never shown here, so isVisible would be false for
  // every child whatever its own state.
  EXPECT_EQ(!w->isHidden(), want.shown);
  EXPECT_EQ(w->isEnabled(), want.enabled);
}

// At creation only RBFTP is disabled. Scarica, installa, effettuato and downlhttp start hidden and
// are shown later by the updater's logic.
INSTANTIATE_TEST_SUITE_P(
    Flive, ElementAtCreation,
    ::testing::Values(
        Placed{Element::RTFLabel1, {160, 9, 233, 57}, nullptr, true, true},
        Placed{Element::AdvGroupBox1, {156, 74, 237, 41}, "Protocollo", true, true},
        Placed{Element::RBFTP, {64, 16, 45, 20}, "FTP", true, false},
        Placed{Element::RBHTTP, {132, 16, 57, 20}, "HTTP", true, true},
        Placed{Element::Bevel1, {156, 123, 237, 58}, nullptr, true, true},
        Placed{Element::Label1, {180, 136, 0, 0}, "Release Attuale: ", true, true},
        Placed{Element::Label2, {180, 161, 0, 0}, "Release Disponibile: ", true, true},
        Placed{Element::cerca, {156, 190, 237, 25}, "Cerca aggiornamenti", true, true},
        Placed{Element::scarica, {156, 218, 237, 25}, "Scarica aggiornamenti", false, true},
        Placed{Element::installa, {155, 272, 0, 0}, "Installazione in corso .....", false, true},
        Placed{Element::effettuato, {155, 288, 0, 0}, "Aggiornamento effettuato", false, true},
        Placed{Element::downlhttp,
               {118, 354, 286, 42},
               "Download in corso attendere la fine dell'operazione.\n"
               "NON svolgere altre attività sul pc fino al termine.\n",
               false,
               true},
        Placed{Element::AdvGlowButton1, {140, 232, 100, 25}, "Chiudi", true, true}));

TEST(FliveWindow, CaptionSizeAndAlwaysOnTop) {
  FliveWindow window;
  EXPECT_EQ(window.windowTitle(), "TervaneUpdater");
  EXPECT_EQ(window.size(), QSize(412, 423));
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(window.widget(Element::p2)->width(), 200);
  EXPECT_EQ(window.text(Element::p2), "");
  // Timer1 runs from creation, while Timer2 only starts later, after a check is scheduled.
  EXPECT_TRUE(window.timerRunning(Timer::Timer1));
  EXPECT_FALSE(window.timerRunning(Timer::Timer2));
  EXPECT_TRUE(static_cast<QAbstractButton*>(window.widget(Element::RBHTTP))->isChecked());
  EXPECT_FALSE(static_cast<QAbstractButton*>(window.widget(Element::RBFTP))->isChecked());
}

// Both release labels keep their right edge at 369 before and after a long text, so setText must
// grow them leftward. Their rows, y 136 and 161, match the Label1 and Label2 captions.
TEST(FliveWindow, ReleaseLabelsAreBoldYellowAndKeepTheirRightEdge) {
  FliveWindow window;
  for (Element e : {Element::lbrel, Element::lbnewrel}) {
    QWidget* label = window.widget(e);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_EQ(label->geometry().right() + 1, 369);
    window.setText(e, "10.0.0.0.1");
    EXPECT_EQ(label->geometry().right() + 1, 369);
  }
  EXPECT_EQ(window.text(Element::lbrel), "10.0.0.0.1");
  EXPECT_EQ(window.widget(Element::lbrel)->y(), 136);
  EXPECT_EQ(window.widget(Element::lbnewrel)->y(), 161);
}

TEST(FliveWindow, TextsWithTheirLook) {
  FliveWindow window;
  const QWidget* download = window.widget(Element::downlhttp);
  EXPECT_TRUE(download->font().bold());
  // Dark red, as opposed to the yellow release labels.
  EXPECT_EQ(download->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x00));

  const QString warning = static_cast<QLabel*>(window.widget(Element::RTFLabel1))->text();
  EXPECT_TRUE(warning.contains("Attenzione!"));
  EXPECT_TRUE(warning.contains("<u>nessun altro utente stia utilizzando il programma.</u>"));

  // The notice text is a child of pn found by its object name "notice", so the check fails if that
  // name changes.
  const auto* notice = window.widget(Element::pn)->findChild<QLabel*>("notice");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->text().contains(
      "<font color=\"#000080\"><b><u>Non è stata individuata un'installazione di Tervane"));
}

// With the panel at 8,4 393x265, the centres of Bevel1, cerca and scarica lie inside it. childAt
// there must return the panel or one of its children, which shows the panel is stacked above them
// rather than beneath.
TEST(FliveWindow, NoticePanelLiesAboveTheReleaseBoxAndButtons) {
  FliveWindow window;
  window.setPanelGeometry({8, 4, 393, 265});
  window.setVisible(Element::pn, true);
  window.show();
  QWidget* pn = window.widget(Element::pn);
  EXPECT_EQ(pn->geometry(), QRect(8, 4, 393, 265));
  for (Element covered : {Element::Bevel1, Element::cerca, Element::scarica}) {
    const QPoint centre = window.widget(covered)->geometry().center();
    EXPECT_TRUE(pn->geometry().contains(centre));
    QWidget* top = window.childAt(centre);
    EXPECT_TRUE(top == pn || pn->isAncestorOf(top));
  }
}

}  // namespace
}  // namespace tervane
