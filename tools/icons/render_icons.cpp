// Draws the program's icon and logo from their SVG sources into the PNG renditions the windows
// load (the Windows build has no SVG module), or checks that the committed renditions still
// match their drawings.
//   render_icons SVG_FOLDER PNG_FOLDER          writes the renditions
//   render_icons --check SVG_FOLDER PNG_FOLDER  exits 1 naming each one that differs
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Rendition {
  const char* svg;
  QString png;
  QSize size;
};

std::vector<Rendition> Renditions() {
  std::vector<Rendition> list;
  for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
    list.push_back({"vaultwick-icon.svg", QStringLiteral("vaultwick-icon-%1.png").arg(side),
                    QSize(side, side)});
  // Twice the drawing's own size: the windows scale it down, sharp on high-density screens.
  list.push_back({"vaultwick-logo.svg", QStringLiteral("vaultwick-logo.png"), QSize(640, 160)});
  return list;
}

QImage Draw(const QString& svg, const QSize& size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return {};
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

// Renderers may round an edge pixel differently: a rendition matches when no channel is off by
// more than a few steps.
bool Matches(const QImage& drawn, const QImage& stored) {
  if (stored.size() != drawn.size()) return false;
  const QImage a = drawn.convertToFormat(QImage::Format_ARGB32);
  const QImage b = stored.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 3 || std::abs(qGreen(p) - qGreen(q)) > 3 ||
          std::abs(qBlue(p) - qBlue(q)) > 3 || std::abs(qAlpha(p) - qAlpha(q)) > 3)
        return false;
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  const bool check = !args.isEmpty() && args.front() == QStringLiteral("--check");
  if (check) args.removeFirst();
  if (args.size() != 2) {
    std::fputs("usage: render_icons [--check] SVG_FOLDER PNG_FOLDER\n", stderr);
    return 2;
  }
  const QString svgFolder = args[0] + QLatin1Char('/');
  const QString pngFolder = args[1] + QLatin1Char('/');
  int status = 0;
  for (const Rendition& r : Renditions()) {
    const QImage drawn = Draw(svgFolder + QString::fromLatin1(r.svg), r.size);
    const QString png = pngFolder + r.png;
    if (drawn.isNull()) {
      std::fprintf(stderr, "cannot draw %s\n", r.svg);
      return 2;
    }
    if (check) {
      if (!Matches(drawn, QImage(png))) {
        std::fprintf(stderr, "%s differs from %s: run render_icons to draw it again\n",
                     qPrintable(png), r.svg);
        status = 1;
      }
    } else if (!drawn.save(png)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
      return 2;
    }
  }
  return status;
}
