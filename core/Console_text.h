#pragma once

// The command-line programs write their texts in UTF-8. A Windows console
// shows bytes in its own code page, so there the console is switched to
// UTF-8 for as long as the program runs; elsewhere nothing changes.
void WriteUtf8ToConsole();
