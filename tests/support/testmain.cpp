// One main for every test program: a QApplication when widgets are linked,
// a QCoreApplication otherwise, so Qt's text codecs, SQL drivers and event
// loops work inside the tests.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QtGlobal>
#if __has_include(<QApplication>) && defined(PQ_WITH_WIDGETS)
#include <QApplication>
#endif

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
#if __has_include(<QApplication>) && defined(PQ_WITH_WIDGETS)
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
