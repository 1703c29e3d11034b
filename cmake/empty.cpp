// Trovel.bin is made of the engine folders' object files; this unit only gives the target a source.
