// What the search palette asks of every page that searches on the server
// (the page contract): the progress timer, forgetting results, the busy
// look and the state after a stop. GUI thread only.
#pragma once

class CSearchPage {
 public:
  virtual ~CSearchPage() = default;
  // Stops the progress timer (id 100, 500 ms).
  virtual void StopTimer() = 0;
  // Forgets the shown results and the paging; with keepInput 0 also the input.
  virtual void ResetSearch(int keepInput) = 0;
  // Ends the busy look; with resetButton 1 also the search button's text.
  virtual void EndBusy(int resetButton) = 0;
  // The idle look after the palette stopped every search.
  virtual void OnStopAll() = 0;
  virtual int IsBusy() const = 0;
  // The searches a failed exchange stopped never answer: what the user
  // chose for them (a ticked genre) and the captions go back to what they
  // were before they started.
  virtual void OnSearchFailed() {}
  // The page's controls show its state (after a step the palette ran).
  virtual void Sync() {}
};
