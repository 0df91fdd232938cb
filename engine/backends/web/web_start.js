// The module's last lines (--post-js): the module is defined and waits for its wasm, so the start's
// steps (fonts, the player's files from IndexedDB) run now, alongside the compile, and main() waits
// for them as run dependencies.
/* global WP, WP_MARK */
WP_MARK('wp:steps');
WP.startSteps.forEach(function (step) {
  step();
});
