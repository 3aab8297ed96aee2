// The served page's program takes its module from the page, which began
// fetching and compiling it before this script arrived (index.html). Every
// way that can fail (no network, the file missing, a page opened from disk
// where the browser fetches nothing) ends in one place, which says so on
// the page, rather than in a rejected promise only the console sees.
Module['instantiateWasm'] = function (imports, receiveInstance) {
  var compiled = Module['compiledModule'] ||
                 Promise.reject(new Error('index.wasm was not asked for'));
  compiled
      .then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          receiveInstance(instance, module);
        });
      })
      .catch(function (error) {
        try {
          abort('failed to load index.wasm: ' + (error && error.message || error));
        } catch (aborted) {
          // abort() has told the page; the throw only ends the program.
        }
      });
  return {};
};
