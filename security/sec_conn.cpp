// Placeholder for the connection layer's start-up until TLS joins the library.
int secConnInit() { return 0; }
