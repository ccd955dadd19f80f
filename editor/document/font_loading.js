// Starts loading the editor's two font faces as soon as their rules exist,
// long before the page's first layout. A face is otherwise fetched only when
// that layout meets text set in it, and its arrival a moment later lays the
// whole editor out a second time.
for (const family of ['Exo 2', 'JetBrains Mono']) document.fonts.load(`1em "${family}"`).catch(() => {});
