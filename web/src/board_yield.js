// The one place where the firmware's thread gives the browser its turn. The audio
// worklet sets Module.boardYield to a function that parks the wake-up callback; the
// suspension itself is Asyncify's (the stack is unwound and rewound).
mergeInto(LibraryManager.library, {
  hux_yield_to_browser: function() {
    Asyncify.handleSleep(function(wakeUp) {
      Module['parkedWakeUp'] = wakeUp;
    });
  },
  hux_yield_to_browser__deps: ['$Asyncify'],
});
