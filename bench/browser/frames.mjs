// Runs in the page before its scripts: times every animation-frame callback and the time between
// them, from the page's start; the bench's own callbacks (a finger played frame by frame) use
// window.__raf and are not counted.
export const frameTimer = () => {
  const raf = window.requestAnimationFrame.bind(window);
  window.__raf = raf;
  window.__frames = [];
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = performance.now();
    cb(t);
    window.__frames.push([start, performance.now() - start]);
  });
};
