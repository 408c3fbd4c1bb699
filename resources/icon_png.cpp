// Writes the window icon as a PNG for the desktop's menus: icon_png SOURCE.xpm TARGET.png [SIZE]
// With SIZE, the PNG is SIZE × SIZE pixels, for the icon theme's folder of that size.
#include <QImage>
#include <QString>

#include <algorithm>

namespace {

// The icon is pixel art: blown up smoothly it blurs. It grows by whole pixels to the first whole
// multiple at or above the size, and only then shrinks smoothly to the size, so that an edge
// stays an edge wherever the sizes do not divide.
QImage Sized(const QImage& icon, int size)
{
    if (size == icon.width() && size == icon.height())
        return icon;
    QImage image = icon;
    const int side = std::max(icon.width(), icon.height());
    if (size > side) {
        const int factor = (size + side - 1) / side;
        image = icon.scaled(icon.width() * factor, icon.height() * factor, Qt::IgnoreAspectRatio,
                            Qt::FastTransformation);
    }
    return image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 && argc != 4)
        return 2;
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull())
        return 1;
    const QString target = QString::fromLocal8Bit(argv[2]);
    if (argc == 3)
        return icon.save(target, "PNG") ? 0 : 1;
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[3]).toInt(&ok);
    if (!ok || size < 1 || size > 1024)
        return 2;
    return Sized(icon.convertToFormat(QImage::Format_ARGB32), size).save(target, "PNG") ? 0 : 1;
}
