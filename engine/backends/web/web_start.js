// The module's last lines (--post-js): the module is defined and waits for its wasm, so the start's
// steps that need no module memory (the fonts) run now, alongside the compile, and main() waits for
// them as run dependencies.
/* global WP, WP_MARK */
WP_MARK('wp:steps');
WP.startSteps.forEach(function (step) {
  step();
});
