#include "Console_text.h"

void WriteUtf8ToConsole()
{
    // Terminals take the bytes as the locale says; nothing to switch.
}
