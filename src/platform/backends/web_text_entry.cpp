#include "platform/backends/web_text_entry.h"

#include <emscripten.h>

#include "platform/device/input.h"
#include "platform/device/text_entry.h"

// clang-format off
// The field is made once and kept; its keys stop there, so the game's own keyboard handling
// (which would take Space and Backspace) never sees what is typed. Every change goes to the
// game whole; Enter (a phone keyboard's Done) answers and lets the keyboard go.
EM_JS(void, seaward_page_text_show,
      (const char* text, double x, double y, double w, double h, double pw, double ph), {
  var canvas = Module['canvas'];
  var input = Module['seawardTextField'];
  if (!input) {
    input = document.createElement('input');
    input.type = 'text';
    input.id = 'seaward-text';
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('autocapitalize', 'words');
    input.setAttribute('enterkeyhint', 'done');
    input.setAttribute('aria-label', 'name');
    // 16 px or more: a phone does not zoom the page to a field it focuses.
    input.style.cssText = 'position:fixed;z-index:5;margin:0;padding:0;border:0;outline:0;' +
                          'background:transparent;color:transparent;caret-color:transparent;' +
                          'font-size:16px;text-align:center;display:none';
    ['keydown', 'keyup', 'keypress'].forEach(function(type) {
      input.addEventListener(type, function(e) {
        e.stopPropagation();
        if (type === 'keydown' && e.key === 'Enter') {
          e.preventDefault();
          Module['ccall']('seaward_page_text_enter', null, [], []);
          input.blur();
        }
      });
    });
    // Typing goes on at the end, where the game draws the caret, wherever the tap fell.
    var toEnd = function() {
      setTimeout(function() { input.setSelectionRange(input.value.length, input.value.length); }, 0);
    };
    ['focus', 'click', 'select', 'keyup'].forEach(function(type) {
      input.addEventListener(type, toEnd);
    });
    // And at once before a key or the keyboard puts a character in, whatever the tap just did.
    ['keydown', 'beforeinput'].forEach(function(type) {
      input.addEventListener(type, function() {
        input.setSelectionRange(input.value.length, input.value.length);
      }, true);
    });
    input.addEventListener('input', function() {
      Module['ccall']('seaward_page_text_typed', null, ['string'], [input.value]);
    });
    document.body.appendChild(input);
    Module['seawardTextField'] = input;
  }
  input.value = UTF8ToString(text);
  // Picture pixels (origin bottom-left) to the page: the picture sits centred in the canvas.
  var r = canvas.getBoundingClientRect();
  var sx = r.width / canvas.width, sy = r.height / canvas.height;
  var ox = (canvas.width - pw) / 2, oy = (canvas.height - ph) / 2;
  input.style.left = (r.left + (ox + x) * sx) + 'px';
  input.style.top = (r.top + (oy + ph - y - h) * sy) + 'px';
  input.style.width = (w * sx) + 'px';
  input.style.height = (h * sy) + 'px';
  input.style.display = 'block';
  // A keyboard that is there (a desktop browser's) types at once; a phone waits for the tap.
  try { input.focus({preventScroll: true}); } catch (e) {}
});

EM_JS(void, seaward_page_text_hide, (), {
  var input = Module['seawardTextField'];
  if (!input) return;
  input.blur();
  input.style.display = 'none';
});
// clang-format on

extern "C" {
EMSCRIPTEN_KEEPALIVE void seaward_page_text_typed(const char* text) {
  sw::TextEntry::Replace(text ? text : "");
}
EMSCRIPTEN_KEEPALIVE void seaward_page_text_enter() { sw::TextEntry::Enter(); }
}

namespace sw {

void InstallWebTextField() {
  TextEntry::SetField({[](const std::string& text, Rect where) {
                         seaward_page_text_show(text.c_str(), where.x, where.y, where.w, where.h,
                                                Screen::width(), Screen::height());
                       },
                       [] { seaward_page_text_hide(); }});
}

}  // namespace sw
