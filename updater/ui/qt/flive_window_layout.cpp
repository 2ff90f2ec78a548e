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

namespace tervane {
namespace {

constexpr int kClientWidth = 412;
constexpr int kClientHeight = 423;
constexpr int kReleaseRightEdge = 369;
const QSize kWallpaperSize(412, 403);
constexpr int kRadioLabelSpacing = 3;

const QColor kYellow(0xff, 0xff, 0x00);
const QColor kMaroon(0x80, 0x00, 0x00);

QString fromUtf8(const char* text) { return QString::fromUtf8(text); }

QLabel* label(QWidget* parent, const char* text, int left, int top) {
  auto* l = new QLabel(fromUtf8(text), parent);
  l->setTextFormat(Qt::PlainText);
  l->move(left, top);
  l->adjustSize();
  return l;
}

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
    if (metric == PM_RadioButtonLabelSpacing) return kRadioLabelSpacing;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

void bold(QWidget* w) {
  QFont f = w->font();
  f.setBold(true);
  w->setFont(f);
}

}  // namespace

FliveWindow::FliveWindow() {
  setWindowTitle(fromUtf8(texts::kCaption));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFont(windowFont());
  // The skin: light text on the dark background picture.
  paint(this, QPalette::WindowText, Qt::white);
  // Fixed: the background picture and the status bar do not follow a resize.
  setFixedSize(kClientWidth, kClientHeight);
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  build();
  setDialogOwner(this);

  timer1_.setInterval(5000);
  timer2_.setInterval(500);
  timer1_.start();
}

void FliveWindow::build() {
  wallpaper_ = backgroundPicture(kWallpaperSize);

  auto* warning = new QLabel(warningText(), this);
  warning->setGeometry(160, 9, 233, 57);
  bold(warning);
  paint(warning, QPalette::WindowText, kYellow);  // the colour its markup gives it
  warning->setWordWrap(true);
  warning->setTextFormat(Qt::RichText);
  elements_[Element::RTFLabel1] = warning;

  buildReleaseBox();

  auto* cerca = new QPushButton(fromUtf8(texts::kCerca), this);
  cerca->setGeometry(156, 190, 237, 25);
  elements_[Element::cerca] = cerca;

  auto* scarica = new QPushButton(fromUtf8(texts::kScarica), this);
  scarica->setGeometry(156, 218, 237, 25);
  scarica->hide();
  elements_[Element::scarica] = scarica;

  elements_[Element::installa] = label(this, texts::kInstalla, 155, 272);
  elements_[Element::effettuato] = label(this, texts::kEffettuato, 155, 288);
  elements_[Element::installa]->hide();
  elements_[Element::effettuato]->hide();

  auto* download = new QLabel(
      fromUtf8(texts::kDownloadLine1) + "\n" + fromUtf8(texts::kDownloadLine2) + "\n", this);
  download->setGeometry(118, 354, 286, 42);
  download->setTextFormat(Qt::PlainText);
  bold(download);
  paint(download, QPalette::WindowText, kMaroon);
  download->hide();
  elements_[Element::downlhttp] = download;

  buildNotice();
  buildStatusBar();
}

void FliveWindow::buildReleaseBox() {
  auto* group = new QGroupBox(fromUtf8(texts::kProtocol), this);
  group->setGeometry(156, 74, 237, 41);
  elements_[Element::AdvGroupBox1] = group;

  auto* narrow = new NarrowRadioStyle;
  narrow->setParent(group);
  auto* ftp = new QRadioButton(QStringLiteral("FTP"), group);
  ftp->setStyle(narrow);
  ftp->setGeometry(64, 16, 45, 20);
  ftp->setEnabled(false);
  elements_[Element::RBFTP] = ftp;
  auto* http = new QRadioButton(QStringLiteral("HTTP"), group);
  http->setStyle(narrow);
  http->setGeometry(132, 16, 57, 20);
  http->setChecked(true);
  elements_[Element::RBHTTP] = http;

  auto* bevel = new QFrame(this);
  bevel->setGeometry(156, 123, 237, 58);
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  elements_[Element::Bevel1] = bevel;

  elements_[Element::Label1] = label(this, texts::kReleaseCaption, 180, 136);
  elements_[Element::Label2] = label(this, texts::kAvailableCaption, 180, 161);

  auto* lbrel = label(this, texts::kReleaseCaption, 270, 136);
  auto* lbnewrel = label(this, texts::kNoReleaseYet, 348, 161);
  for (QLabel* l : {lbrel, lbnewrel}) {
    bold(l);
    paint(l, QPalette::WindowText, kYellow);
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
  p.setColor(QPalette::Window, QColor(0xff, 0xff, 0xe1));
  p.setColor(QPalette::WindowText, Qt::black);
  pn->setPalette(p);
  pn->hide();
  elements_[Element::pn] = pn;

  auto* notice = new QLabel(notInstalledNotice(), pn);
  notice->setTextFormat(Qt::RichText);
  notice->setWordWrap(true);
  notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  notice->setGeometry(8, 8, 377, 218);
  notice->setObjectName(QStringLiteral("notice"));

  auto* chiudi = new QPushButton(fromUtf8(texts::kChiudi), pn);
  chiudi->setGeometry(140, 232, 100, 25);
  elements_[Element::AdvGlowButton1] = chiudi;
}

void FliveWindow::buildStatusBar() {
  auto* sb = new QStatusBar(this);
  sb->setGeometry(0, 403, 412, 20);
  sb->setSizeGripEnabled(false);
  sb->setAutoFillBackground(true);
  paint(sb, QPalette::WindowText, Qt::black);
  auto* p2 = new QLabel(sb);
  p2->setObjectName(QStringLiteral("p2"));
  p2->setTextFormat(Qt::PlainText);
  p2->setFixedWidth(200);
  p2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  sb->addWidget(p2);
  elements_[Element::p2] = p2;
}

void FliveWindow::keepRightEdge(QLabel* label) {
  label->adjustSize();
  label->move(kReleaseRightEdge - label->width(), label->y());
}

}  // namespace tervane
