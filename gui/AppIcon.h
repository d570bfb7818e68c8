#pragma once

#include <QIcon>

// Pelmora's icon, every size rendered at build time: the windows show it, and the
// window manager picks the size that fits the display's scale.
QIcon appIcon();
