#pragma once

#include <QString>

// Text that came from a device (a name, a MAC text, a server's words), made
// safe for a terminal and for a file a terminal may print: every control
// character (C0, DEL, C1) becomes a visible escape, "\x1B", "\x9B", and any
// other character that is not printable, or breaks a line, one like
// "\u2028". Everything else, blanks and backslashes included, stays as it was.
QString VisibleText(const QString& text);
