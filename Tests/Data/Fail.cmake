# A test that cannot run here fails, saying why, rather than passing unseen.
message(FATAL_ERROR "${MESSAGE}")
