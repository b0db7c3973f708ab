// Files posted to the shell's save route: the bytes as the body (an array; WebKit's
// handler side crashes on a Blob body), refusals answered as the command answers
// them, and three saves of one name at once.
const out = {};
const post = (name, body) =>
  fetch('/__save_download' + (name === null ? '' : '?name=' + encodeURIComponent(name)), { method: 'POST', body })
    .then((r) => r.json(), (e) => ({ fetchFailed: String(e) }));
const bytes = new Uint8Array(3 * 1024 * 1024 + 7);
for (let i = 0; i < bytes.length; i += 1) bytes[i] = (i * 7 + (i >> 12)) & 255;
out.array = await post('dışa aktarım.xlsx', bytes);
out.empty = await post('bos.txt', new Uint8Array(0));
out.badName = await post('.gizli', bytes);
out.slash = await post('a/b.xlsx', bytes);
out.noName = await post(null, bytes);
out.get = await fetch('/__save_download?name=get.xlsx').then((r) => r.json(), (e) => ({ fetchFailed: String(e) }));
out.twice = await Promise.all([post('rapor.xlsx', bytes), post('rapor.xlsx', bytes), post('rapor.xlsx', bytes)]);
return out;
