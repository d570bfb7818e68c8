#pragma once

#include "TextLayout.h"

#include <QString>

#include <optional>

// The one place that reads and writes the layout of the per-ticker text output in the
// settings: group "Options", value "Layout" (csv, amibroker, ninjatrader, metatrader5 or
// custom; csv when missing), and the user's own layout in group "Layout": "Separator"
// (one character, or "tab"), "DateForm" (yyyy-MM-dd), "Fields"
// (Date,Open,High,Low,Close,Volume), "Header" (1 or 0).
struct LayoutChoice {
    QString name = QStringLiteral("csv");
    QString separator = QStringLiteral(",");
    QString dateForm = QStringLiteral("yyyy-MM-dd");
    QString fields = QStringLiteral("Date,Open,High,Low,Close,Volume");
    bool header = true;
};

namespace LayoutSetting {

LayoutChoice read();
// False when the settings could not be written; the reason goes to error.
bool write(const LayoutChoice& choice, QString& error);

// The layout a choice stands for; nothing, with the reason in problem, for an unknown
// name or a user layout that cannot be used.
std::optional<pelmora::TextLayout> layoutOf(const LayoutChoice& choice, QString& problem);

} // namespace LayoutSetting
