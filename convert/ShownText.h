#pragma once

// A text of the core that the window or the command line shows is marked with Qt's own
// macro name, so that Qt's lupdate collects it for the translators while the core stays
// free of Qt; the window and the command line translate it where they show it
// (shownCoreText, context "Core"). A text made up of parts (a file name, a count) is
// shown as the core made it.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x // as Qt defines it, so either may come first
#endif
