// The page's exit status is main's return value also when main returns
// after the loop has slept (Asyncify). Emscripten 3.1.6 ends the runtime
// with the value main gave back when it first unwound, not the one it
// returns at its end: that comes out of the rewind that finishes main,
// which hands it to Asyncify's promise handlers before the runtime ends.
(function() {
  var main = Module['_main'];
  Module['_main'] = function() {
    var status = main.apply(null, arguments);
    if (Asyncify.currData) {
      Asyncify.asyncPromiseHandlers = {
        resolve: function(returned) { EXITSTATUS = returned; },
        reject: function(error) { throw error; },
      };
    }
    return status;
  };
})();
