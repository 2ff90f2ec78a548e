// The window's elements at their places, with their texts, look and state
// at creation.
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>

#include "updater/common/texts.h"
#include "updater/ui/qt/background_picture.h"
#include "updater/ui/qt/dialog_owner.h"
#include "updater/ui/qt/flive_window.h"
#include "updater/ui/qt/rich_texts.h"
#include "updater/ui/qt/window_font.h"
#include "updater/ui/transfer_texts.h"
#include "updater/ui/window_layout.h"

namespace tervane {
namespace {

// Converts a layout colour into a fully opaque QColor.
QColor qt(layout::Colour c) { return QColor(c.red, c.green, c.blue); }

// The box is in pixels relative to the parent widget, so a child of the notice panel is placed
// within that panel.
void place(QWidget* w, layout::Box b) { w->setGeometry(b.left, b.top, b.width, b.height); }

QString fromUtf8(const char* text) { return QString::fromUtf8(text); }

// Plain text, so characters in the texts that look like markup show as they are; adjustSize()
// gives the label the size of its text, since only its top-left corner is fixed.
QLabel* label(QWidget* parent, const char* text, int left, int top) {
  auto* l = new QLabel(fromUtf8(text), parent);
  l->setTextFormat(Qt::PlainText);
  l->move(left, top);
  l->adjustSize();
  return l;
}

// Copies the palette, changes one role and sets it back, so the widget's other roles stay as they
// were.
void paint(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(role, colour);
  w->setPalette(p);
}

// The radio buttons' boxes are narrow: each label stands as close to its
// circle as on the classic Windows look.
class NarrowRadioStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    // Only the gap between circle and label changes; every other metric comes from the base style.
    if (metric == PM_RadioButtonLabelSpacing) return layout::kRadioLabelSpacing;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

void bold(QWidget* w) {
  QFont f = w->font();
  f.setBold(true);
  w->setFont(f);
}

}  // namespace

// Sets the font before build() so each label's adjustSize() measures its text in the window font;
// the white WindowText set here passes to every child whose palette does not set that role itself.
FliveWindow::FliveWindow() {
  setWindowTitle(fromUtf8(texts::kCaption));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFont(windowFont());
  // The skin: light text on the dark background picture.
  paint(this, QPalette::WindowText, qt(layout::kWhite));
  // Fixed: the background picture and the status bar do not follow a resize.
  setFixedSize(layout::kClientWidth, layout::kClientHeight);
  // Centres the client rectangle on the primary screen's work area; without a primary screen the
  // window stays where the system puts it.
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // setDialogOwner comes after build(), so message boxes are placed above a window that already
  // holds all its elements.
  build();
  setDialogOwner(this);

  // Both intervals are set, but only timer1_ starts at creation.
  timer1_.setInterval(layout::kTimer1Ms);
  timer2_.setInterval(layout::kTimer2Ms);
  timer1_.start();
}

void FliveWindow::build() {
  // The background picture is made once, at the size the layout gives it.
  wallpaper_ = backgroundPicture(QSize(layout::kPicture.width, layout::kPicture.height));

  auto* warning = new QLabel(warningText(), this);
  place(warning, layout::kWarning);
  bold(warning);
  paint(warning, QPalette::WindowText, qt(layout::kYellow));  // the colour its markup gives it
  warning->setWordWrap(true);
  // Rich text, so the markup from warningText() is rendered and wraps within the width of
  // kWarning.
  warning->setTextFormat(Qt::RichText);
  // elements_ maps each Element to its widget, so the window's other methods reach widgets by
  // Element and not by pointer.
  elements_[Element::RTFLabel1] = warning;

  buildReleaseBox();

  auto* cerca = new QPushButton(fromUtf8(texts::kCerca), this);
  place(cerca, layout::kCercaButton);
  elements_[Element::cerca] = cerca;

  auto* scarica = new QPushButton(fromUtf8(texts::kScarica), this);
  place(scarica, layout::kScaricaButton);
  // Hidden at creation: only cerca is offered until an update is found.
  scarica->hide();
  elements_[Element::scarica] = scarica;

  // Both status lines share one left edge at different heights, and both start hidden.
  elements_[Element::installa] =
      label(this, texts::kInstalla, layout::kStatusLineLeft, layout::kInstallaTop);
  elements_[Element::effettuato] =
      label(this, texts::kEffettuato, layout::kStatusLineLeft, layout::kEffettuatoTop);
  elements_[Element::installa]->hide();
  elements_[Element::effettuato]->hide();

  // With no summary, downloadWarningText() gives two lines and an empty third; plain text, so the
  // newlines break the lines.
  auto* download = new QLabel(fromUtf8(downloadWarningText().c_str()), this);
  place(download, layout::kDownloadWarning);
  download->setTextFormat(Qt::PlainText);
  bold(download);
  paint(download, QPalette::WindowText, qt(layout::kMaroon));
  download->hide();
  elements_[Element::downlhttp] = download;

  // Built last: sibling widgets created later are drawn above earlier ones, so the notice panel
  // covers the rest once it is shown.
  buildNotice();
  buildStatusBar();
}

void FliveWindow::buildReleaseBox() {
  auto* group = new QGroupBox(fromUtf8(texts::kProtocol), this);
  place(group, layout::kProtocolGroup);
  elements_[Element::AdvGroupBox1] = group;

  // One style serves both radio buttons; setStyle() does not take ownership, so the group is made
  // its parent and deletes it.
  auto* narrow = new NarrowRadioStyle;
  narrow->setParent(group);
  auto* ftp = new QRadioButton(QStringLiteral("FTP"), group);
  ftp->setStyle(narrow);
  place(ftp, layout::kFtpRadio);
  // FTP is disabled and HTTP checked, so HTTP is the only protocol that can be chosen at creation.
  ftp->setEnabled(false);
  elements_[Element::RBFTP] = ftp;
  auto* http = new QRadioButton(QStringLiteral("HTTP"), group);
  http->setStyle(narrow);
  place(http, layout::kHttpRadio);
  http->setChecked(true);
  elements_[Element::RBHTTP] = http;

  auto* bevel = new QFrame(this);
  place(bevel, layout::kReleaseFrame);
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  elements_[Element::Bevel1] = bevel;

  elements_[Element::Label1] =
      label(this, texts::kReleaseCaption, layout::kReleaseCaptionLeft, layout::kCurrentReleaseTop);
  elements_[Element::Label2] = label(this, texts::kAvailableCaption, layout::kReleaseCaptionLeft,
                                     layout::kAvailableReleaseTop);

  // Left at 0 only for now: keepRightEdge() moves each label so its right edge lines up, and the
  // right alignment keeps the text against that edge.
  auto* lbrel = label(this, texts::kReleaseCaption, 0, layout::kCurrentReleaseTop);
  auto* lbnewrel = label(this, texts::kNoReleaseYet, 0, layout::kAvailableReleaseTop);
  for (QLabel* l : {lbrel, lbnewrel}) {
    bold(l);
    paint(l, QPalette::WindowText, qt(layout::kYellow));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    keepRightEdge(l);
  }
  elements_[Element::lbrel] = lbrel;
  elements_[Element::lbnewrel] = lbnewrel;
}

void FliveWindow::buildNotice() {
  auto* pn = new QFrame(this);
  pn->setFrameStyle(QFrame::Panel | QFrame::Raised);
  pn->setAutoFillBackground(true);
  QPalette p = pn->palette();
  p.setColor(QPalette::Window, qt(layout::kNoticeBackground));
  p.setColor(QPalette::WindowText, qt(layout::kBlack));
  pn->setPalette(p);
  pn->hide();
  elements_[Element::pn] = pn;

  // Sits in the panel's coordinates; its object name is the only handle to it, since elements_
  // does not store it.
  auto* notice = new QLabel(notInstalledNotice(), pn);
  notice->setTextFormat(Qt::RichText);
  notice->setWordWrap(true);
  notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  place(notice, layout::kNoticeText);
  notice->setObjectName(QStringLiteral("notice"));

  auto* chiudi = new QPushButton(fromUtf8(texts::kChiudi), pn);
  place(chiudi, layout::kChiudiButton);
  elements_[Element::AdvGlowButton1] = chiudi;
}

// Placed by geometry like every other element; the size grip is off because the window has a fixed
// size.
void FliveWindow::buildStatusBar() {
  auto* sb = new QStatusBar(this);
  place(sb, layout::kStatusBar);
  sb->setSizeGripEnabled(false);
  sb->setAutoFillBackground(true);
  // Black text over the status bar, in place of the white the window passes down.
  paint(sb, QPalette::WindowText, qt(layout::kBlack));
  auto* p2 = new QLabel(sb);
  p2->setObjectName(QStringLiteral("p2"));
  p2->setTextFormat(Qt::PlainText);
  p2->setFixedWidth(layout::kStatusPanelWidth);
  p2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  sb->addWidget(p2);
  elements_[Element::p2] = p2;
}

// Sizes the label to its text, then moves it so its right edge is at kReleaseRightEdge: a label 40
// pixels wide with an edge at 300 gets left 260.
void FliveWindow::keepRightEdge(QLabel* label) {
  label->adjustSize();
  label->move(layout::kReleaseRightEdge - label->width(), label->y());
}

}  // namespace tervane
