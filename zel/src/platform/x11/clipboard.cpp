// The CLIPBOARD selection on X11, the protocol's way: the owner answers
// each request (TARGETS, UTF8_STRING, STRING, TEXT) with a property on the
// requestor's window, and a text larger than one request goes in pieces of
// an INCR transfer, each put once the requestor deleted the one before.
// Reading does the same from the other side.
//
// Two connections of the library's own: the server's thread owns the
// selection through a window on one, the program's thread reads on the
// other. Their errors go to the handlers of errors.cpp, never to
// Xlib's default one.
#include "x11_platform.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../../utf8.h"
#include "../platform.h"

namespace zel::platform::x11 {

namespace {

using Text = std::shared_ptr<const std::string>;

// How long a requestor may take to delete a piece before its transfer is
// dropped, and how many transfers run at once.
constexpr double kServeStepMs = 5000;
constexpr size_t kMaxTransfers = 16;
// How long an owner may take to answer a request and to send each piece,
// and a whole transfer at most.
constexpr double kAnswerMs = 2000;
constexpr double kReadStepMs = 2000;
constexpr double kReadTotalMs = 60000;
// A piece of an INCR transfer at most: what the server keeps on the
// requestor's window stays small.
constexpr size_t kMaxPiece = size_t(1) << 20;

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Atoms {
    Atom clipboard, targets, utf8, text, plainUtf8, incr, property;
    explicit Atoms(Display *display) {
        clipboard = XInternAtom(display, "CLIPBOARD", False);
        targets = XInternAtom(display, "TARGETS", False);
        utf8 = XInternAtom(display, "UTF8_STRING", False);
        text = XInternAtom(display, "TEXT", False);
        plainUtf8 = XInternAtom(display, "text/plain;charset=utf-8", False);
        incr = XInternAtom(display, "INCR", False);
        property = XInternAtom(display, "ZEL_CLIPBOARD", False);
    }
};

// Latin-1 (STRING) for the text: characters beyond it become '?'.
std::string toLatin1(const std::string &utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = std::max<size_t>(1, utf8SequenceLength(lead));
        if (length == 2 && lead <= 0xC3)
            out += char(((lead & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
        else
            out += length == 1 ? char(lead) : '?';
        i += length;
    }
    return out;
}

void appendLatin1AsUtf8(std::string &out, const unsigned char *bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0) continue;
        if (bytes[i] < 0x80) {
            out += char(bytes[i]);
        } else {
            out += char(0xC0 | (bytes[i] >> 6));
            out += char(0x80 | (bytes[i] & 0x3F));
        }
    }
}

// Waits for the next event of `display` until `deadline` (nowMs); false when
// the deadline passed first.
bool nextEvent(Display *display, XEvent &event, double deadline) {
    for (;;) {
        if (XPending(display) > 0) {
            XNextEvent(display, &event);
            return true;
        }
        const double left = deadline - nowMs();
        if (left <= 0) return false;
        pollfd descriptor = {ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, int(std::ceil(left)));
    }
}

struct Transfer {
    ::Window requestor = 0;
    Atom property = 0, type = 0;
    Text data;
    size_t offset = 0;
    double deadline = 0;
    bool failed = false;  // the server refused a request of it
};

struct Clipboard {
    // The owner's side, used by the thread alone once it runs.
    Display *display = nullptr;
    ::Window window = 0;
    std::unique_ptr<Atoms> atoms;
    size_t singleMax = 0;  // the largest text one property request carries
    size_t piece = 0;
    std::vector<Transfer> transfers;
    Text latin1, latin1Of;  // the STRING form of the text latin1Of, made once
    int wake[2] = {-1, -1};
    std::thread thread;

    // The reader's side, used by the program's thread.
    Display *reader = nullptr;
    ::Window readerWindow = 0;
    std::unique_ptr<Atoms> readerAtoms;
    ::Window readOwner = 0;                  // the owner the read asks
    std::atomic<bool> readOwnerGone{false};  // an error named it

    // Shared, under the mutex.
    std::mutex mutex;
    std::condition_variable answered;
    bool stopping = false;
    Text pendingOffer;
    unsigned long offersAsked = 0, offersDone = 0;
    bool offerTaken = false;
    Text offered;  // what the selection serves while the window owns it
};

Clipboard *clipboard = nullptr;

void onOwnerError(Display *, unsigned long resource, int) {
    // On the thread, inside Xlib: only marks; the loop drops the transfer.
    if (!clipboard) return;
    for (Transfer &transfer : clipboard->transfers)
        if (transfer.requestor == resource) transfer.failed = true;
}

void onReaderError(Display *, unsigned long resource, int) {
    if (clipboard && resource == clipboard->readOwner) clipboard->readOwnerGone = true;
}

void wakeThread(Clipboard &c) {
    const char byte = 1;
    ssize_t written = write(c.wake[1], &byte, 1);
    (void)written;  // a full pipe wakes the thread as well
}

// --- The owner's side (the thread) -----------------------------------------

void takeOffer(Clipboard &c, const Text &text) {
    XSetSelectionOwner(c.display, c.atoms->clipboard, c.window, CurrentTime);
    const bool taken = XGetSelectionOwner(c.display, c.atoms->clipboard) == c.window;
    std::lock_guard<std::mutex> lock(c.mutex);
    c.offered = taken ? text : nullptr;
    c.offerTaken = taken;
}

void endTransfer(Clipboard &c, size_t index) {
    const ::Window requestor = c.transfers[index].requestor;
    c.transfers.erase(c.transfers.begin() + long(index));
    const bool more = std::any_of(c.transfers.begin(), c.transfers.end(),
                                  [&](const Transfer &t) { return t.requestor == requestor; });
    if (!more) XSelectInput(c.display, requestor, NoEventMask);
}

// Puts `data` as the requestor's property, whole or as the start of an INCR
// transfer; false when too many transfers run.
bool putText(Clipboard &c, ::Window requestor, Atom property, Atom type, const Text &data) {
    if (data->size() <= c.singleMax) {
        XChangeProperty(c.display, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(data->data()), int(data->size()));
        return true;
    }
    // A new request for the same property ends the one before.
    for (size_t i = 0; i < c.transfers.size(); ++i)
        if (c.transfers[i].requestor == requestor && c.transfers[i].property == property) {
            c.transfers.erase(c.transfers.begin() + long(i));
            break;
        }
    if (c.transfers.size() >= kMaxTransfers) return false;
    Transfer transfer;
    transfer.requestor = requestor;
    transfer.property = property;
    transfer.type = type;
    transfer.data = data;
    transfer.deadline = nowMs() + kServeStepMs;
    c.transfers.push_back(transfer);
    XSelectInput(c.display, requestor, PropertyChangeMask);
    // The size is a lower bound, in 32 bits (the text's limit is below).
    const long size = long(data->size());
    XChangeProperty(c.display, requestor, property, c.atoms->incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&size), 1);
    return true;
}

// Answers a request for the selection into `reply` (its property stays None
// when the request is refused).
void answerWith(Clipboard &c, const XSelectionRequestEvent &request, Atom property,
                const Text &text, XSelectionEvent &reply) {
    const Atoms &a = *c.atoms;
    if (text && request.selection == a.clipboard && request.owner == c.window) {
        if (request.target == a.targets) {
            const Atom list[] = {a.targets, a.utf8, a.plainUtf8, a.text, XA_STRING};
            XChangeProperty(c.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(list), 5);
            reply.property = property;
        } else if (request.target == a.utf8 || request.target == a.text ||
                   request.target == a.plainUtf8) {
            const Atom type = request.target == a.plainUtf8 ? a.plainUtf8 : a.utf8;
            if (putText(c, request.requestor, property, type, text)) reply.property = property;
        } else if (request.target == XA_STRING) {
            if (c.latin1Of != text) {
                c.latin1 = nullptr;
                c.latin1Of = nullptr;
                c.latin1 = std::make_shared<const std::string>(toLatin1(*text));
                c.latin1Of = text;
            }
            if (putText(c, request.requestor, property, XA_STRING, c.latin1))
                reply.property = property;
        }
    }
}

void answerRequest(Clipboard &c, const XSelectionRequestEvent &request) {
    XSelectionEvent reply = {};
    reply.type = SelectionNotify;
    reply.display = c.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // A client older than the protocol's current rules names no property.
    const Atom property = request.property != None ? request.property : request.target;
    Text text;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        text = c.offered;
    }
    try {
        answerWith(c, request, property, text, reply);
    } catch (...) {
        reply.property = None;  // memory ran out: the request is refused
    }
    XSendEvent(c.display, request.requestor, False, NoEventMask,
               reinterpret_cast<XEvent *>(&reply));
}

// The requestor deleted the property: the next piece, and after the last
// one a piece of nothing, which ends the transfer.
void nextPiece(Clipboard &c, const XPropertyEvent &event) {
    if (event.state != PropertyDelete) return;
    for (size_t i = 0; i < c.transfers.size(); ++i) {
        Transfer &t = c.transfers[i];
        if (t.requestor != event.window || t.property != event.atom) continue;
        const size_t size = std::min(c.piece, t.data->size() - t.offset);
        XChangeProperty(c.display, t.requestor, t.property, t.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(t.data->data() + t.offset),
                        int(size));
        t.offset += size;
        t.deadline = nowMs() + kServeStepMs;
        if (size == 0) endTransfer(c, i);
        return;
    }
}

void handleEvent(Clipboard &c, XEvent &event) {
    switch (event.type) {
        case SelectionRequest: answerRequest(c, event.xselectionrequest); break;
        case SelectionClear:
            // A clear may come after the program offered anew and took the
            // selection back; the server knows who owns it now.
            if (event.xselectionclear.selection == c.atoms->clipboard &&
                XGetSelectionOwner(c.display, c.atoms->clipboard) != c.window) {
                c.latin1 = c.latin1Of = nullptr;
                std::lock_guard<std::mutex> lock(c.mutex);
                c.offered = nullptr;
            }
            break;
        case PropertyNotify: nextPiece(c, event.xproperty); break;
        default: break;
    }
}

void serveUntilStopped(Clipboard &c);

// The thread: nothing may escape it. Should anything, the selection is no
// longer served, and the program goes on.
void serve(Clipboard &c) {
    try {
        serveUntilStopped(c);
    } catch (...) {
    }
}

void serveUntilStopped(Clipboard &c) {
    for (;;) {
        Text offer;
        unsigned long asked = 0;
        {
            std::lock_guard<std::mutex> lock(c.mutex);
            if (c.stopping) return;
            if (c.offersDone != c.offersAsked) {
                offer = c.pendingOffer;
                c.pendingOffer = nullptr;
                asked = c.offersAsked;
            }
        }
        if (asked != 0) {
            takeOffer(c, offer);
            std::lock_guard<std::mutex> lock(c.mutex);
            c.offersDone = asked;
            c.answered.notify_all();
        }
        while (XPending(c.display) > 0) {
            XEvent event;
            XNextEvent(c.display, &event);
            handleEvent(c, event);
        }
        // Transfers the server refused or the requestor gave up.
        const double now = nowMs();
        double next = -1;
        for (size_t i = c.transfers.size(); i-- > 0;) {
            if (c.transfers[i].failed || c.transfers[i].deadline <= now)
                endTransfer(c, i);
            else if (next < 0 || c.transfers[i].deadline < next)
                next = c.transfers[i].deadline;
        }
        XFlush(c.display);
        if (XEventsQueued(c.display, QueuedAlready) > 0) continue;
        pollfd descriptors[2] = {{ConnectionNumber(c.display), POLLIN, 0}, {c.wake[0], POLLIN, 0}};
        poll(descriptors, 2, next < 0 ? -1 : int(std::ceil(std::max(1.0, next - now))));
        if (descriptors[1].revents & POLLIN) {
            char bytes[64];
            while (read(c.wake[0], bytes, sizeof bytes) > 0) {
            }
        }
    }
}

// --- Start and stop ----------------------------------------------------------

void closeAll(Clipboard &c) {
    if (c.display) {
        if (c.window) XDestroyWindow(c.display, c.window);
        disownConnection(c.display);
        XCloseDisplay(c.display);
    }
    if (c.reader) {
        if (c.readerWindow) XDestroyWindow(c.reader, c.readerWindow);
        disownConnection(c.reader);
        XCloseDisplay(c.reader);
    }
    for (int fd : c.wake)
        if (fd >= 0) close(fd);
}

::Window makeWindow(Display *display, long events) {
    XSetWindowAttributes attributes = {};
    attributes.event_mask = events;
    return XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly,
                         CopyFromParent, CWEventMask, &attributes);
}

Clipboard *started(std::string &reason) {
    if (clipboard) return clipboard;
    XInitThreads();  // the thread and the program's thread both use Xlib
    auto c = std::make_unique<Clipboard>();
    c->display = XOpenDisplay(nullptr);
    c->reader = c->display ? XOpenDisplay(nullptr) : nullptr;
    if (!c->display || !c->reader || pipe2(c->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        reason = "the X server could not be reached for the clipboard";
        closeAll(*c);
        return nullptr;
    }
    ownConnection(c->display, onOwnerError);
    ownConnection(c->reader, onReaderError);
    try {
        c->atoms = std::make_unique<Atoms>(c->display);
        c->readerAtoms = std::make_unique<Atoms>(c->reader);
        c->window = makeWindow(c->display, PropertyChangeMask);
        c->readerWindow = makeWindow(c->reader, PropertyChangeMask);
        // A ChangeProperty request is 24 bytes before its data (28 with the
        // extended length of big requests).
        long units = XExtendedMaxRequestSize(c->display);
        if (units == 0) units = XMaxRequestSize(c->display);
        c->singleMax = size_t(units) * 4 - 32;
        c->piece = std::min(c->singleMax, kMaxPiece);
        XSync(c->display, False);
        XSync(c->reader, False);
        clipboard = c.get();
        c->thread = std::thread(serve, std::ref(*c));
    } catch (...) {
        clipboard = nullptr;
        closeAll(*c);
        throw;
    }
    // Kept until stopClipboard: a program that ends without releasing the
    // window system ends the thread with the process.
    return c.release();
}

// --- The reader's side ---------------------------------------------------------

enum class Got { Text, Refused, Failed };

// Reads and deletes the reader's property; false with a reason when it is
// larger than the clipboard's limit or cannot be read.
bool takeProperty(Clipboard &c, Atom &type, int &format, std::string &data, std::string &reason) {
    unsigned char *bytes = nullptr;
    unsigned long items = 0, after = 0;
    const long units = long(kMaxClipboardBytes / 4 + 1);
    if (XGetWindowProperty(c.reader, c.readerWindow, c.readerAtoms->property, 0, units, True,
                           AnyPropertyType, &type, &format, &items, &after, &bytes) != Success) {
        reason = "the clipboard's text could not be read";
        return false;
    }
    const size_t size = format == 32 ? items * sizeof(long) : items * size_t(format / 8);
    const bool tooLarge = after > 0 || size > kMaxClipboardBytes;
    try {
        if (!tooLarge && bytes) data.assign(reinterpret_cast<const char *>(bytes), size);
    } catch (...) {
        XFree(bytes);
        throw;
    }
    if (bytes) XFree(bytes);
    if (tooLarge) {
        reason = "the clipboard's text is larger than 256 MiB";
        return false;
    }
    return true;
}

// The events of the read: true with `event` once `wanted` says so; false
// with a reason at the deadline or when the owner went.
template <typename Wanted>
bool awaitEvent(Clipboard &c, double deadline, const char *late, Wanted wanted,
                std::string &reason) {
    for (;;) {
        XEvent event;
        if (c.readOwnerGone || !nextEvent(c.reader, event, deadline)) {
            reason =
                c.readOwnerGone ? "the clipboard's owner went before its text came whole" : late;
            return false;
        }
        if (event.type == DestroyNotify && event.xdestroywindow.window == c.readOwner) {
            c.readOwnerGone = true;
            continue;
        }
        if (wanted(event)) return true;
    }
}

Got receiveIncrementally(Clipboard &c, std::string &out, std::string &reason) {
    const Atoms &a = *c.readerAtoms;
    const double end = nowMs() + kReadTotalMs;
    out.clear();
    for (;;) {
        const double deadline = std::min(end, nowMs() + kReadStepMs);
        const char *late = deadline >= end ? "the clipboard's text took more than 60 s to come"
                                           : "the clipboard's owner stopped sending for 2 s";
        if (!awaitEvent(
                c, deadline, late,
                [&](const XEvent &e) {
                    return e.type == PropertyNotify && e.xproperty.window == c.readerWindow &&
                           e.xproperty.atom == a.property && e.xproperty.state == PropertyNewValue;
                },
                reason))
            return Got::Failed;
        Atom type = None;
        int format = 0;
        std::string piece;
        if (!takeProperty(c, type, format, piece, reason)) return Got::Failed;
        if (piece.empty()) return Got::Text;
        if (out.size() + piece.size() > kMaxClipboardBytes) {
            reason = "the clipboard's text is larger than 256 MiB";
            return Got::Failed;
        }
        out += piece;
    }
}

// Asks the owner for the selection as `target`: its bytes, Refused when
// the owner has it not so, Failed with a reason.
Got convert(Clipboard &c, Atom target, std::string &out, std::string &reason) {
    const Atoms &a = *c.readerAtoms;
    XDeleteProperty(c.reader, c.readerWindow, a.property);
    XConvertSelection(c.reader, a.clipboard, target, a.property, c.readerWindow, CurrentTime);
    XEvent notify;
    if (!awaitEvent(
            c, nowMs() + kAnswerMs, "the clipboard's owner did not answer within 2 s",
            [&](const XEvent &e) {
                if (e.type != SelectionNotify || e.xselection.requestor != c.readerWindow ||
                    e.xselection.selection != a.clipboard)
                    return false;
                notify = e;
                return true;
            },
            reason))
        return Got::Failed;
    if (notify.xselection.property == None) return Got::Refused;
    Atom type = None;
    int format = 0;
    if (!takeProperty(c, type, format, out, reason)) return Got::Failed;
    if (type == a.incr) {
        // Its size is a lower bound: one above the limit fails at once.
        long hint = 0;
        if (format == 32 && out.size() >= sizeof hint) std::memcpy(&hint, out.data(), sizeof hint);
        if (hint < 0 || static_cast<unsigned long>(hint) > kMaxClipboardBytes) {
            reason = "the clipboard's text is larger than 256 MiB";
            return Got::Failed;
        }
        return receiveIncrementally(c, out, reason);
    }
    return format == 8 ? Got::Text : Got::Refused;
}

}  // namespace

bool offerClipboard(const std::string &text, std::string &reason) {
    Clipboard *c = started(reason);
    if (!c) return false;
    Text copy = std::make_shared<const std::string>(text);
    std::unique_lock<std::mutex> lock(c->mutex);
    const unsigned long asked = ++c->offersAsked;
    c->pendingOffer = copy;
    wakeThread(*c);
    // Two round trips of the thread's; a server that does not answer them
    // leaves the text unoffered.
    const bool done = c->answered.wait_for(lock, std::chrono::milliseconds(int(kAnswerMs)),
                                           [&] { return c->offersDone >= asked; });
    if (!done || !c->offerTaken) {
        reason = done ? "another client kept the clipboard" : "the X server did not answer";
        return false;
    }
    return true;
}

bool readClipboard(std::string &text, std::string &reason) {
    Clipboard *c = started(reason);
    if (!c) return false;
    const Atoms &a = *c->readerAtoms;
    const ::Window owner = XGetSelectionOwner(c->reader, a.clipboard);
    if (owner == None) {
        text.clear();
        return true;
    }
    if (owner == c->window) {
        std::lock_guard<std::mutex> lock(c->mutex);
        if (c->offered) {
            text = *c->offered;
            return true;
        }
    }
    // What earlier reads left (a late answer, a piece) is not this read's.
    XSync(c->reader, False);
    while (XPending(c->reader) > 0) {
        XEvent stale;
        XNextEvent(c->reader, &stale);
    }
    // The owner's going ends the read at once (its DestroyNotify, or the
    // error of this request when it is gone already).
    c->readOwner = owner;
    c->readOwnerGone = false;
    XSelectInput(c->reader, owner, StructureNotifyMask);
    std::string got;
    Got result = convert(*c, a.utf8, got, reason);
    bool latin1 = false;
    if (result == Got::Refused) {
        result = convert(*c, XA_STRING, got, reason);
        latin1 = true;
    }
    if (!c->readOwnerGone) XSelectInput(c->reader, owner, NoEventMask);
    XSync(c->reader, False);
    c->readOwner = 0;
    if (result == Got::Failed) {
        // An owner still sending would write into the next read: the next
        // read gets a window of its own.
        XDestroyWindow(c->reader, c->readerWindow);
        c->readerWindow = makeWindow(c->reader, PropertyChangeMask);
        XSync(c->reader, False);
        return false;
    }
    if (result == Got::Refused) {
        text.clear();  // the owner has something other than text
        return true;
    }
    if (latin1) {
        std::string utf8;
        appendLatin1AsUtf8(utf8, reinterpret_cast<const unsigned char *>(got.data()), got.size());
        if (utf8.size() > kMaxClipboardBytes) {
            reason = "the clipboard's text is larger than 256 MiB";
            return false;
        }
        text = std::move(utf8);
        return true;
    }
    text = wellFormedUtf8(got);
    return true;
}

void stopClipboard() {
    if (!clipboard) return;
    {
        std::lock_guard<std::mutex> lock(clipboard->mutex);
        clipboard->stopping = true;
    }
    wakeThread(*clipboard);
    if (clipboard->thread.joinable()) clipboard->thread.join();
    closeAll(*clipboard);
    delete clipboard;
    clipboard = nullptr;
}

}  // namespace zel::platform::x11
