/*
 * Turns a share request's picture into PNG bytes in memory and passes them to the page with the
 * file name, words and title. The page tries the share sheet first and falls back to a download,
 * and the number it returns decides the outcome the game sees. Without PNG bytes the page is never
 * called.
 */
#include "platform/backends/web_share.h"

#include <emscripten.h>
#include <stb_image_write.h>

#include <cstdint>
#include <vector>

// 1: handed to the share sheet; 2: offered as a download, the words copied. The sheet is
// opened from the frame that took the press, within the press's activation. Every share is
// listed in Module.seawardShares for the page's tests.
EM_JS(int, seaward_page_share,
      (const uint8_t* png, int size, const char* name, const char* text, const char* title), {
        var bytes = HEAPU8.slice(png, png + size);
        var fileName = UTF8ToString(name), words = UTF8ToString(text), head = UTF8ToString(title);
        var shares = Module['seawardShares'] = Module['seawardShares'] || [];
        var file = null;
        try {
          file = new File([bytes], fileName, {
            type:
              'image/png'
          });
        } catch (e) {
        }
        function offer() {
          var url = URL.createObjectURL(new Blob([bytes], {
            type:
              'image/png'
          }));
          var a = document.createElement('a');
          a.href = url;
          a.download = fileName;
          a.style.display = 'none';
          document.body.appendChild(a);
          a.click();
          a.remove();
          // The click only starts the download, so the blob's URL stays valid for 60000 ms, a
          // minute, before its memory is released.
          setTimeout(
              function() { URL.revokeObjectURL(url); }, 60000);
          if (navigator.clipboard && navigator.clipboard.writeText)
            navigator.clipboard.writeText(words).catch(function(){});
          shares.push({how : 'download', name : fileName, text : words, bytes : size});
        }
        if (file && navigator.share && navigator.canShare && navigator.canShare({files : [file]})) {
          shares.push({how : 'sheet', name : fileName, text : words, bytes : size});
          // The promise settles after 1 has been returned. A refusal then runs offer() late, so
          // one press can leave both a 'sheet' and a 'download' entry in the list.
          navigator.share({files : [file], text : words, title : head}).catch(function(e) {
            if (!e || e.name != 'AbortError') offer();  // refused, not cancelled by the player
          });
          return 1;
        }
        offer();
        return 2;
      });

namespace sw {

Share::Sender WebShare() {
  return [](const ShareRequest& r) -> ShareOutcome {
    ShareOutcome out;
    std::vector<uint8_t> png;
    if (r.picture && r.picture->Need()) {
      // Captures nothing, so that it converts to the plain function pointer stb takes; the vector
      // travels through the `to` argument instead.
      auto append = [](void* to, void* data, int size) {
        auto* bytes = static_cast<const uint8_t*>(data);
        auto* v = static_cast<std::vector<uint8_t>*>(to);
        v->insert(v->end(), bytes, bytes + size);
      };
      const Texture& t = *r.picture;
      // Four bytes a pixel with no padding between rows: a picture 100 wide has a stride of 400.
      if (stbi_write_png_to_func(append, &png, t.width, t.height, 4, t.rgba.data(), t.width * 4) ==
          0)
        png.clear();
    }
    if (png.empty()) {
      out.kind = ShareOutcome::Kind::Failed;
      out.error = "no picture to share";
      return out;
    }
    // `png` dies when this lambda returns; the page has sliced its own copy by then, which the
    // sheet and the download use.
    const int how = seaward_page_share(png.data(), int(png.size()), r.fileName.c_str(),
                                       r.text.c_str(), r.title.c_str());
    out.kind = how == 1 ? ShareOutcome::Kind::Handed : ShareOutcome::Kind::Saved;
    out.where = how == 1 ? std::string() : r.fileName;
    out.textCopied = how == 2;
    return out;
  };
}

}  // namespace sw
