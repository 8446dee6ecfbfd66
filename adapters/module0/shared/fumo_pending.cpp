// Stand-ins for shared-code routines whose generations are being built.
// Each answers FUMO_ERR_CONFIG (or false, 0, nothing); a routine's own file
// replaces its line here.
