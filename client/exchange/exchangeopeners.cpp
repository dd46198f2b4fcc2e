// The openers of the four exchange windows. The export entries of the
// main window check their rights before opening; the imports check theirs
// when the user starts one.
#include "Udcalldata.h"
#include "Udralldata.h"
#include "Ufdtozb.h"
#include "Ugetfddata.h"
#include "shell/openers.h"

#include <QApplication>

namespace {
template <class W>
void Register(const char* target)
{
    RegisterWindowOpener(QLatin1String(target), [](WindowFields&) {
        W w(QApplication::activeWindow());
        w.exec();
    });
}
} // namespace

void RegisterExchangeOpeners()
{
    Register<TFdcalldata>("TFdcalldata");
    Register<TFgetfddata>("TFgetfddata");
    Register<TFfdtozb>("TFfdtozb");
    Register<TFdralldata>("TFdralldata");
}
