#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace pelmora::help {

// The HTML Help engine's entry, as the help viewer calls it: a command on a compiled
// help file, shown in help windows of this program. Only the commands below are
// understood.

inline constexpr unsigned HH_DISPLAY_TOPIC = 0;   // file, or file::/topic
inline constexpr unsigned HH_DISPLAY_TOC = 1;     // the file with its contents shown
inline constexpr unsigned HH_KEYWORD_LOOKUP = 13; // data: address of an HH_AKLINK
inline constexpr unsigned HH_HELP_CONTEXT = 15;   // data: a context number of the file
inline constexpr unsigned HH_CLOSE_ALL = 18;      // no window, no file: close every window

// A keyword lookup. BOOL members are 32-bit integers, true stored with all bits set.
// Pointer members take the platform's pointer size, so cbStruct is 32 on a 32-bit build.
struct HH_AKLINK {
    std::int32_t cbStruct;
    std::int32_t fReserved;
    const char* pszKeywords; // keywords separated by ";"
    const char* pszUrl;
    const char* pszMsgText; // shown when nothing is found and the index is not wanted
    const char* pszMsgTitle;
    const char* pszWindow;
    std::int32_t fIndexOnFail;
};

// Returns the help window that shows the request, or null when none does. File names
// are in the local 8-bit encoding of file names.
QWidget* HtmlHelpA(QWidget* caller, const char* file, unsigned command, std::uintptr_t data);

using HtmlHelpFunction = std::function<QWidget*(QWidget*, const char*, unsigned, std::uintptr_t)>;

// Where the engine's own messages (a missing file, topic or context number) go. The
// default shows a warning box; tests take them.
using HtmlHelpMessageSink = std::function<void(QWidget* owner, const QString& text)>;
void setHtmlHelpMessageSink(HtmlHelpMessageSink sink);

// The help windows open now, oldest first.
QList<QWidget*> htmlHelpWindows();

} // namespace pelmora::help
