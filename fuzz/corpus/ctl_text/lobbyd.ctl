# orvandel-lobbyd settings, read when the server starts.
$Section Server
  # UDP port of the server; --port on the command line wins.
  Port          4996
  # Where players reach the server (the first line of server.cfg).
  Host          ""
  # Seconds for one move; the player is warned 15 seconds before the end.
  TurnSeconds   60
  # Seconds a connection may take to log in.
  LoginSeconds  60
  # Bytes one network pass (10 ms) may send, 60 counted per datagram.
  SendBudget    65536
$EndOfSection
$Section Passwords
  # Argon2id cost of every stored password: passes and memory.
  HashPasses    2
  HashMemoryKB  65536
  # Threads hashing and checking passwords, and the most jobs waiting.
  HashThreads   2
  MaxPending    64
$EndOfSection
$Section Clients
  # Digests of lookup.dat the server accepts (32 hex digits each); empty: any.
  LookupDigests ()
$EndOfSection
