// Writes the editor's icon and the icon of its state files, drawn by the program's own icon code,
// as files for installing:
//   render_icons [--png DIR] [--ico FILE]
//     --png DIR   DIR/editor-<size>.png and DIR/state-<size>.png for each of IconPixelSizes
//                 (DIR is created if needed)
//     --ico FILE  one Windows icon file holding every size of the editor's icon, each entry
//                 PNG-compressed
// At least one of the two is needed. Exit status 0 on success, 1 when a file cannot be written,
// 2 for a wrong command line. Needs no display.

#include <cstdint>
#include <iostream>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include "ui/icons.h"

namespace {

QByteArray pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void appendLittleEndian(QByteArray& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// ICONDIR, then one 16-byte ICONDIRENTRY per size, then the PNG data of each entry in order.
// A width or height byte of 0 stands for 256.
QByteArray icoOf(const std::vector<QByteArray>& pngs, const std::vector<int>& sizes) {
  constexpr std::uint32_t HeaderBytes = 6;
  constexpr std::uint32_t EntryBytes = 16;
  QByteArray out;
  appendLittleEndian(out, 0, 2);  // reserved
  appendLittleEndian(out, 1, 2);  // type: icon
  appendLittleEndian(out, static_cast<std::uint32_t>(pngs.size()), 2);
  auto offset = static_cast<std::uint32_t>(HeaderBytes + EntryBytes * pngs.size());
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    const auto side = static_cast<std::uint32_t>(sizes[i] >= 256 ? 0 : sizes[i]);
    appendLittleEndian(out, side, 1);  // width
    appendLittleEndian(out, side, 1);  // height
    appendLittleEndian(out, 0, 1);     // no palette
    appendLittleEndian(out, 0, 1);     // reserved
    appendLittleEndian(out, 1, 2);     // colour planes
    appendLittleEndian(out, 32, 2);    // bits per pixel
    const auto length = static_cast<std::uint32_t>(pngs[i].size());
    appendLittleEndian(out, length, 4);
    appendLittleEndian(out, offset, 4);
    offset += length;
  }
  for (const QByteArray& png : pngs) out.append(png);
  return out;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
    return true;
  std::cerr << "render_icons: cannot write " << path.toStdString() << ": "
            << file.errorString().toStdString() << '\n';
  return false;
}

int usage() {
  std::cerr << "usage: render_icons [--png DIR] [--ico FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  QString pngFolder;
  QString icoFile;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (i + 1 >= arguments.size()) return usage();
    if (arguments[i] == QLatin1String("--png"))
      pngFolder = arguments[++i];
    else if (arguments[i] == QLatin1String("--ico"))
      icoFile = arguments[++i];
    else
      return usage();
  }
  if (pngFolder.isEmpty() && icoFile.isEmpty()) return usage();

  std::vector<int> sizes(varnok::IconPixelSizes.begin(), varnok::IconPixelSizes.end());
  std::vector<QByteArray> pngs;
  for (const int size : sizes) pngs.push_back(pngOf(varnok::editorImage(size)));

  if (!pngFolder.isEmpty()) {
    if (!QDir().mkpath(pngFolder)) {
      std::cerr << "render_icons: cannot create " << pngFolder.toStdString() << '\n';
      return 1;
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const QDir folder(pngFolder);
      if (!writeFile(folder.filePath(QStringLiteral("editor-%1.png").arg(sizes[i])), pngs[i]) ||
          !writeFile(folder.filePath(QStringLiteral("state-%1.png").arg(sizes[i])),
                     pngOf(varnok::stateDocumentImage(sizes[i]))))
        return 1;
    }
  }
  if (!icoFile.isEmpty() && !writeFile(icoFile, icoOf(pngs, sizes))) return 1;
  return 0;
}
