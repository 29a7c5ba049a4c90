#include "platform/backends/web_install.h"

#include <emscripten.h>

// The offer is Module.seawardInstallOffer (tools/web/index.html keeps it from the browser's
// beforeinstallprompt until the game is installed). It can be used once: asking spends it, and
// the button goes until the browser offers again. The question is asked from the frame that took
// the press, within the press's activation, as the browser requires.
// clang-format off
EM_JS(int, seaward_page_install_offered, (), {
  var offer = Module['seawardInstallOffer'];
  return offer && typeof offer.prompt === 'function' ? 1 : 0;
});
EM_JS(void, seaward_page_install_ask, (), {
  var offer = Module['seawardInstallOffer'];
  Module['seawardInstallOffer'] = null;
  if (!offer || typeof offer.prompt !== 'function') return;
  try {
    var asked = offer.prompt();
    if (asked && asked.catch) asked.catch(function(e) { console.info('no install: ' + e); });
  } catch (e) {
    console.info('no install: ' + e);
  }
});
// clang-format on

namespace sw {

Device::Installer WebInstaller() {
  return {[] { return seaward_page_install_offered() != 0; }, [] { seaward_page_install_ask(); }};
}

}  // namespace sw
