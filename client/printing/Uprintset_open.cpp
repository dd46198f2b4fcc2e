// The openers of the print window and the label window.
#include "printing/Uprintset.h"

#include "shell/Umain.h"
#include "shell/openers.h"

void RegisterPrintingOpeners()
{
    // Fields in: PrintName; PrintTitle (the big title of a list whose
    // layout has none; absent: the layout's name less "打印"); PrintTable (a staged table of local.db, or
    // empty for a print without lines); PrintMemo (the lines of "名+多行",
    // joined by line breaks; absent: none); FigureItems (the idstrings or
    // captions of the items whose values are figures, joined by line
    // breaks); DirectPrint "true" prints at once without showing the window.
    // Nothing is read back.
    RegisterWindowOpener(QStringLiteral("TFprintset"), [](WindowFields& fields) {
        TFprintset* kept = Fprintset;
        auto window = std::make_unique<TFprintset>(Fmain);
        Fprintset = window.get();
        window->PrintName = fields.value(QStringLiteral("PrintName"));
        window->PrintTitle = fields.value(QStringLiteral("PrintTitle"));
        window->PrintTable = fields.value(QStringLiteral("PrintTable"));
        if (fields.contains(QStringLiteral("PrintMemo")))
            window->PrintMemo = fields.value(QStringLiteral("PrintMemo")).split(QLatin1Char('\n'));
        if (!fields.value(QStringLiteral("FigureItems")).isEmpty())
            window->FigureItems = fields.value(QStringLiteral("FigureItems")).split(QLatin1Char('\n'));
        if (fields.value(QStringLiteral("DirectPrint")) == QLatin1String("true")) {
            // The window is never shown: load, print, close.
            struct Close {
                TFprintset* w;
                ~Close() { w->FormClose(); }
            } close { window.get() };
            window->FormShow();
            window->SpeedButton11Click();
        } else {
            window->exec();
        }
        window.reset();
        Fprintset = kept;
    });
    RegisterLabelOpener();
}
