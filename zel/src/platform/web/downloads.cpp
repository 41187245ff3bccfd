// Files a program saves stay in the page's in-memory file system, where the
// program reads them back, and are offered to the user as downloads of the
// same name: a page cannot write the user's disk. The file is offered once
// it is written whole, from a copy of its bytes, so a download is never
// half a file nor a later write's.
#include <emscripten.h>

#include "web_platform.h"

namespace zel::platform {

namespace {

EM_JS(void, zel_web_offer_download, (const char *path), {
    var name = UTF8ToString(path);
    var bytes;
    try {
        bytes = FS.readFile(name);
    } catch (e) {
        return;  // gone already: nothing to offer
    }
    var url = URL.createObjectURL(new Blob([bytes], {
        type:
            'application/octet-stream'
    }));
    var link = document.createElement('a');
    link.href = url;
    link.download = name.slice(name.lastIndexOf('/') + 1);
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The browser reads the blob after the click returns.
    setTimeout(
        function() { URL.revokeObjectURL(url); }, 60000);
});

}  // namespace

void offerSavedFile(const char *path) {
    if (path && *path) zel_web_offer_download(path);
}

}  // namespace zel::platform
