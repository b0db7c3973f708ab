// Whether a code is one of a label table's keys (labels are looked up by codes the API sent).
export function hasKey<T extends object>(table: T, key: string): key is Extract<keyof T, string> {
  return Object.prototype.hasOwnProperty.call(table, key);
}
