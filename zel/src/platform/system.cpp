// The table of window-system parts (system.h): the default part, which
// leaves everything to SDL, and the choice of the part in use.
#include "system.h"

#include <SDL_syswm.h>

#include "sdl/sdl_platform.h"

namespace zel::platform::system {

namespace {

// The part of the driver SDL started, from videoStarted to stop; null
// before and after, when the starting part answers.
SystemPart *inUse = nullptr;

}  // namespace

SystemPart &SystemPart::partFor(const char *) {
    return defaultPart();
}
bool SystemPart::prepareVideo(std::string &) {
    return true;
}
const char *SystemPart::contextPath(const NativeWindow *) {
    return "sdl";
}
bool SystemPart::beforeWindow(const GLRequest &, std::string &) {
    return true;
}
void SystemPart::writeTitle(SDL_Window *, const char *) {}
bool SystemPart::frameBufferServes(const GLRequest &, std::string &) {
    return true;
}
Context *SystemPart::createContext(NativeWindow *, const GLRequest &, int, std::string &reason) {
    reason = "the window system makes no contexts of its own here";
    return nullptr;
}
void SystemPart::showWindow(NativeWindow *native) {
    SDL_ShowWindow(native->window);
}
void SystemPart::iconify(NativeWindow *native) {
    SDL_MinimizeWindow(native->window);
}
bool SystemPart::restore(NativeWindow *native, std::string &) {
    SDL_RestoreWindow(native->window);
    return true;
}
bool SystemPart::offerClipboard(const std::string &, std::string &reason) {
    reason = "the window system's part serves no clipboard";
    return false;
}
bool SystemPart::readClipboard(std::string &, std::string &reason) {
    reason = "the window system's part serves no clipboard";
    return false;
}

SystemPart &defaultPart() {
    static SystemPart part;
    return part;
}

SystemPart &activePart() {
    return inUse ? *inUse : startingPart();
}

bool prepareVideo(std::string &reason) {
    inUse = nullptr;
    return startingPart().prepareVideo(reason);
}

void videoFailed() {
    startingPart().videoFailed();
}

void videoStarted() {
    SystemPart &starting = startingPart();
    starting.videoStarted();
    SystemPart &part = starting.partFor(SDL_GetCurrentVideoDriver());
    if (&part != &starting) part.videoStarted();
    inUse = &part;
}

void stop() {
    SystemPart &starting = startingPart();
    if (inUse && inUse != &starting) inUse->stop();
    inUse = nullptr;
    starting.stop();
}

}  // namespace zel::platform::system
