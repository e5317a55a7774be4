// Only the maker of the precompiled header the Google Test programs share.
