// The two font faces start loading before the editor's first layout needs them.
for (const family of ['Exo 2', 'JetBrains Mono']) document.fonts.load(`1em "${family}"`).catch(() => {});
