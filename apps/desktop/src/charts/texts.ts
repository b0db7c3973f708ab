// Texts of the charts. They carry none of their own: every label comes from the caller.
export const chartTexts = {} as const;
