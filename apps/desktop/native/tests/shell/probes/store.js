// Writes a value the first time, reads it back on the next start.
const before = localStorage.getItem('tamrel.shellTest');
localStorage.setItem('tamrel.shellTest', 'kept');
return before;
