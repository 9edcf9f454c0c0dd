// Kanvel: the program's entry point.

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kanvel"));
    QApplication::setOrganizationName(QStringLiteral("TornvikSystem"));

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Kanvel"));
    frame.setCentralWidget(new QMdiArea(&frame));
    frame.resize(1024, 768);
    frame.show();
    return app.exec();
}
