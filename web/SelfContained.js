// The page in one file, opened from disk as often as not: it has no service
// worker, manifest or icons beside it to ask for.
Module['selfContained'] = true;
