// The hosting library's code is JUCE's own modules; this unit only gives the library a source.
