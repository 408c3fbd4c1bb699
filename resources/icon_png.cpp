// Writes the window icon as a PNG for the desktop's menus: icon_png SOURCE.xpm TARGET.png
#include <QImage>

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    return !icon.isNull() && icon.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
