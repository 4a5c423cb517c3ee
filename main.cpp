#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelmora Müşteri Takip - Tervandel Yazılım"));
    return 0;
}
