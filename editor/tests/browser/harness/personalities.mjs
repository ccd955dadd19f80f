// How a platform's web view hands the page its channel to the plug-in. A
// personality gives the script that runs first in every document (before the
// delegate's own document-creation scripts); the script reaches the relay
// only through the global function named by `binding`, which takes the
// message as JSON text.
//
// Another personality (a web view that injects its own scripts) adds an
// object of the same shape.

// WebView2: the page posts with window.chrome.webview.postMessage(object), and
// the host receives the object as JSON.
export const windowsWebView = {
  name: 'windows',
  shimScript(binding) {
    return `(function () {
  var chromeObject = window.chrome || {};
  var post = function (message) {
    window[${JSON.stringify(binding)}](JSON.stringify(message === undefined ? null : message));
  };
  Object.defineProperty(chromeObject, 'webview', {
    value: Object.freeze({ postMessage: post }),
    enumerable: true,
  });
  if (!window.chrome) window.chrome = chromeObject;
})();`;
  },
};
