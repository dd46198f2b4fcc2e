#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zeqa"));
    QApplication::setApplicationName(QStringLiteral("Pqorvu"));
    return 0;
}
