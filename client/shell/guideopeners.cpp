// The windows and commands of the navigator, the flow pages, the
// reminders, the backups and the about box.
#include "Uabout.h"
#include "Uflow.h"
#include "Umain.h"
#include "Uworkinfo.h"
#include "localrepair.h"
#include "openers.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Opens W modally over the main window. W lives on the stack, so it is destroyed as soon as exec
// returns.
template <class W>
void ShowModal()
{
    W window(Fmain);
    window.exec();
}

// Registers target to call a TFmain member on the main window. When Fmain is null, the registered
// call does nothing.
void Command(const QString& target, void (TFmain::*handler)())
{
    RegisterWindowOpener(target, [handler](WindowFields&) {
        if (Fmain)
            (Fmain->*handler)();
    });
}

} // namespace

void RegisterGuideOpeners()
{
    RegisterWorkinfoOpener();
    RegisterWindowOpener(u"TFflow"_s, [](WindowFields&) { ShowModal<TFflow>(); });
    RegisterWindowOpener(u"TFeasyflow"_s, [](WindowFields&) { ShowModal<TFeasyflow>(); });
    RegisterWindowOpener(u"TFabout"_s, [](WindowFields&) { ShowModal<TFabout>(); });
    Command(u"N184Click"_s, &TFmain::N184Click);
    Command(u"N183Click"_s, &TFmain::N183Click);
    Command(u"N204Click"_s, &TFmain::N204Click);
    Command(u"N157Click"_s, &TFmain::N157Click);
    Command(u"N273Click"_s, &TFmain::N273Click);
    Command(u"N134Click"_s, &TFmain::N134Click);
    Command(u"N232Click"_s, &TFmain::N232Click);
    // Unlike the Command entries, this one passes the main window to RestoreSettingsFile, which
    // disables it and closes the local databases while the restore runs.
    RegisterWindowOpener(u"N233Click"_s, [](WindowFields&) {
        if (Fmain)
            RestoreSettingsFile(Fmain);
    });
}
