// The console form's wait for Enter, which keeps a console window open until
// the person in front of it has read the result.
#pragma once

// Reads and discards one line typed at the terminal: a line feed, or a
// carriage return (with the line feed after it, when that is already
// typed), ends it, and so does the end of input. When standard input is no
// terminal nobody is there to press Enter, and it returns at once without
// reading, so that input meant for someone else (the next name of a
// `while read` loop, say) stays unread.
void WaitForEnterAtTerminal();
