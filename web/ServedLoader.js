// The served page fetches its program beside it. Every way that can fail
// (no network, the file missing, a page opened from disk where the browser
// fetches nothing) ends in one place, which says so on the page, rather
// than in a rejected promise only the console sees.
if (!Module['instantiateWasm']) {
  Module['instantiateWasm'] = function (imports, receiveInstance) {
    var url = locateFile('index.wasm');
    var download = function () {
      return fetch(url, {credentials: 'same-origin'}).then(function (response) {
        if (!response.ok) throw new Error('failed to load ' + url + ' (' + response.status + ')');
        return response;
      });
    };
    download()
        .then(function (response) {
          // Compiled while it downloads where the server names its type;
          // from the whole file otherwise.
          return WebAssembly.instantiateStreaming(response.clone(), imports)
              .catch(function () {
                return response.arrayBuffer().then(function (bytes) {
                  return WebAssembly.instantiate(bytes, imports);
                });
              });
        })
        .then(function (result) {
          receiveInstance(result.instance);
        }, function (error) {
          try {
            abort('failed to load index.wasm: ' + (error && error.message || error));
          } catch (aborted) {
            // abort() has told the page; the throw only ends the program.
          }
        });
    return {};
  };
}
