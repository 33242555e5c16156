#pragma once
// Puts the two quote-list modules behind their window classes ("@QUORBASICLIST" and
// "@QUORBASICMUTILLIST") in the program's module factory. Call once before the first list window
// is created (the content views do it when they are created); later calls change nothing.
void registerListModules();
