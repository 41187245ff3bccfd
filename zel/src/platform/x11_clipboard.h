// The CLIPBOARD selection on X11, served by the library itself (SDL's
// clipboard sends a text in one request, which the server refuses above its
// request size, and reads none that comes in pieces).
#pragma once

#include <string>

namespace zel::platform::x11 {

// Makes `text` the CLIPBOARD selection, offered to other clients until
// another one takes the selection or stopClipboard. A window of the
// library's own on a connection of its own answers the requests, on a
// thread of its own: a paste is served whether or not the program is in
// its loop. Texts larger than one request go in pieces (INCR). Started on
// first use; false with a reason when the server cannot be reached or the
// selection could not be taken.
bool offerClipboard(const std::string &text, std::string &reason);

// The CLIPBOARD selection's text as UTF-8 ("" when nobody owns it or its
// owner has no text); false with a reason when the transfer cannot
// complete: the owner does not answer, stops sending or goes, or the text is
// larger than the clipboard's limit.
bool readClipboard(std::string &text, std::string &reason);

// Ends the serving and closes the connections (with the window system);
// the offer goes with them.
void stopClipboard();

}  // namespace zel::platform::x11
