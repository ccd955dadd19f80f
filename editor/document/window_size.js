// The web view's size in CSS pixels, read while the document holds nothing
// to lay out yet: the editor fits its canvas to it. Reading the window's size
// later, with the editor's markup or controls in the page, would lay the
// whole page out inside the scripts that build it, before its first frame
// lays it out again. A "resize" event keeps it current (this listener runs
// before any of the page's own).
const windowSize = { width: window.innerWidth, height: window.innerHeight };
window.addEventListener('resize', () => {
  windowSize.width = window.innerWidth;
  windowSize.height = window.innerHeight;
});
