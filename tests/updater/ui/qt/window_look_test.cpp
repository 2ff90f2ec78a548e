// The window as a user reads it in every state: each text fits its box in
// the font actually used, the light and dark texts stand on parts of the
// picture they contrast with, and a disabled window keeps its picture.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <algorithm>
#include <cmath>
#include <functional>

#include "updater/common/texts.h"
#include "updater/ui/qt/background_picture.h"
#include "updater/ui/qt/flive_window.h"

namespace tervane {
namespace {

// Relative luminance of an sRGB colour, and the contrast ratio of two.
double luminance(QColor c) {
  auto linear = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(QColor a, QColor b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The steps the updater's logic takes to each state of the window.
struct State {
  const char* name;
  std::function<void(FliveWindow&)> reach;
};

void ready(FliveWindow& w) {
  w.setText(Element::p2, std::string(texts::kStatusPrefix) + "2.0.3.8");
  w.setText(Element::lbrel, "1.0.0.0");
}
void offered(FliveWindow& w) {
  ready(w);
  w.setText(Element::lbnewrel, "10.20.300.4000");
  w.setVisible(Element::cerca, false);
  w.setVisible(Element::scarica, true);
}
void downloading(FliveWindow& w) {
  offered(w);
  w.setEnabled(Element::scarica, false);
  w.setVisible(Element::downlhttp, true);
  w.setWindowEnabled(false);
}
void installing(FliveWindow& w) {
  downloading(w);
  w.setVisible(Element::installa, true);
}
void ended(FliveWindow& w, const char* outcome) {
  installing(w);
  w.setVisible(Element::downlhttp, false);
  w.setVisible(Element::installa, false);
  w.setText(Element::effettuato, outcome);
  w.setVisible(Element::effettuato, true);
}

const State kStates[] = {
    {"created", [](FliveWindow&) {}},
    {"ready", ready},
    {"offered", offered},
    {"downloading", downloading},
    {"installing", installing},
    {"done", [](FliveWindow& w) { ended(w, texts::kEffettuato); }},
    {"not installed", [](FliveWindow& w) { ended(w, texts::kNonInstallato); }},
    {"incomplete", [](FliveWindow& w) { ended(w, texts::kIncompleto); }},
    {"no installation",
     [](FliveWindow& w) {
       w.setPanelGeometry({8, 4, 393, 265});
       w.setVisible(Element::pn, true);
       ready(w);
     }},
};

// Every shown widget that carries a text, the window's own and those of
// the notice panel and the status bar.
std::vector<QWidget*> textWidgets(FliveWindow& window) {
  std::vector<QWidget*> found;
  for (QWidget* w : window.findChildren<QWidget*>())
    if (w->isVisibleTo(&window) && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                                    qobject_cast<QGroupBox*>(w)))
      found.push_back(w);
  return found;
}

std::string describe(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text().left(40).toStdString();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title().toStdString();
  return "?";
}

// The room the text needs: a wrapped label its height at its width, any
// other widget its size hint; a group box only its title's width.
bool fits(const QWidget* w) {
  if (auto* g = qobject_cast<const QGroupBox*>(w))
    return g->fontMetrics().horizontalAdvance(g->title()) <= g->width();
  if (auto* l = qobject_cast<const QLabel*>(w); l && l->wordWrap())
    return l->heightForWidth(l->width()) <= l->height();
  const QSize need = w->sizeHint();
  return need.width() <= w->width() && need.height() <= w->height();
}

class WindowLook : public ::testing::TestWithParam<State> {};

TEST_P(WindowLook, EveryTextFitsItsBoxInsideTheWindow) {
  FliveWindow window;
  GetParam().reach(window);
  window.show();
  for (QWidget* w : textWidgets(window)) {
    EXPECT_TRUE(fits(w)) << describe(w) << ": needs " << w->sizeHint().width() << "x"
                         << w->sizeHint().height() << ", has " << w->width() << "x" << w->height();
    const QRect inWindow(w->mapTo(&window, QPoint(0, 0)), w->size());
    EXPECT_TRUE(window.rect().contains(inWindow)) << describe(w);
  }
}

// Text drawn straight on the picture (not on a button, the notice panel or
// the status bar) contrasts with every pixel of the picture under it by at
// least 4.5 to 1, in the colour its state draws it in.
TEST_P(WindowLook, TextsOnThePictureReadClearly) {
  FliveWindow window;
  GetParam().reach(window);
  window.show();
  const QImage picture = backgroundPicture(QSize(412, 403)).toImage();
  for (QWidget* w : textWidgets(window)) {
    if (w->parentWidget() != &window && !qobject_cast<QGroupBox*>(w->parentWidget())) continue;
    if (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QGroupBox*>(w->parentWidget()))
      continue;  // push buttons draw their own face
    const QColor ink = w->palette().color(w->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                          w->foregroundRole());
    const QRect area = QRect(w->mapTo(&window, QPoint(0, 0)), w->size()) & picture.rect();
    double worst = 21;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        worst = std::min(worst, contrast(ink, picture.pixelColor(x, y)));
    EXPECT_GE(worst, 4.5) << describe(w) << " in " << ink.name().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Flive, WindowLook, ::testing::ValuesIn(kStates), [](const auto& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});

TEST(WindowLook, TheFontHasArialsWidths) {
  FliveWindow window;
  const QString family = QFontInfo(window.font()).family();
  EXPECT_TRUE(family == "Arial" || family == "Liberation Sans")
      << family.toStdString() << " (is fonts-liberation installed?)";
}

TEST(WindowLook, ADisabledWindowKeepsItsPictureAndItsTexts) {
  FliveWindow window;
  offered(window);
  window.show();
  const QImage enabled = window.grab().toImage();
  window.setWindowEnabled(false);
  const QImage disabled = window.grab().toImage();
  const QPoint pictureOnly(30, 40);
  EXPECT_EQ(enabled.pixel(pictureOnly), disabled.pixel(pictureOnly));
  const QRect release = window.widget(Element::lbrel)->geometry();
  EXPECT_EQ(enabled.copy(release), disabled.copy(release));
}

}  // namespace
}  // namespace tervane
