// The program's code travels in the page itself, gzip-compressed (a third of what the plain bytes
// would weigh as text), and the browser unpacks it: from disk as from any server.
"use strict";
Module.instantiateWasm = (imports, receiveInstance) => {
  const text = atob(document.getElementById("lurutin-code").textContent.trim());
  const packed = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) packed[i] = text.charCodeAt(i);
  new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"))).arrayBuffer()
    .then((code) => WebAssembly.instantiate(code, imports))
    .then(({ instance, module }) => receiveInstance(instance, module))
    .catch((error) => {
      document.getElementById("message").textContent = String(error);
      throw error;
    });
  return {};
};
